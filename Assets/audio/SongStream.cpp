// A song played as it is heard: the notes of its score start when the stream
// reaches them and are dropped once they are silent.
//
// A piece in a single play sounds the same every time round after its first:
// all the second play adds is what still rang at the end of the first. So such
// a piece keeps one play as 16-bit samples while it is made: the first play as
// it goes, then the start of the second (that ringing tail in it) over the
// first's start until the tail has died away. From then on the play is read
// back rather than synthesized: the menu idles on its music for almost nothing,
// at the price of about 6 MB for its 37 s.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Assets/audio/Song.h"

namespace Assets::audio {
namespace {

constexpr size_t kBlock = 256;
// Kept samples span [-2, 2): the finished mix has headroom over full scale
// before the limiter, and a step of 2^-14 is still far under hearing.
constexpr float kKeptScale = 16384.0f;

// One sounding note or hit.
struct Sounding {
    const ScoreEvent* event;
    LiveNote note;              // a pitched note
    std::vector<float> hit;     // or a drum hit, made whole (a fraction of a second)
    size_t hitPos = 0;
    size_t wait = 0;            // frames of the current block before it begins

    // Writes up to `count` samples into `mono`; fewer once it is over.
    size_t Render(float* mono, size_t count) {
        if (!event->drum) return note.Render(mono, count);
        const size_t n = std::min(count, hit.size() - hitPos);
        std::copy_n(hit.data() + hitPos, n, mono);
        hitPos += n;
        return n;
    }
    bool done() const { return event->drum ? hitPos >= hit.size() : note.done(); }
};

class SongStream final : public engine::SampleMaker {
public:
    // `keepPlay`: keep one play once made and read it back after (a piece in
    // one play only; see the top of this file).
    SongStream(const Song& song, bool keepPlay)
        : events_(ScoreOf(song)), frames_(PieceFrames(song)), clipFrames_(SongFrames(song)), delay_(std::max<size_t>(EchoDelayFrames(song), 1)),
          feedback_(song.echoFeedback), level_(song.level), echoIn_(delay_), echoL_(delay_), echoR_(delay_) {
        tail_ = TailFrames();
        if (keepPlay && frames_ == clipFrames_ && clipFrames_ > 0 && tail_ < clipFrames_) keep_ = Keep::First;
    }

    // `first` and `count` are in the clip, one play long; the stream itself
    // runs through the whole piece.
    void Make(size_t first, size_t count, float* out) override {
        if (keep_ == Keep::Ready) return Replay(first, count, out);
        const FlushDenormals flush;
        const bool wrapped = first == 0 && clipPos_ == clipFrames_;
        const bool jumped = !wrapped && first != clipPos_;
        float* const made = out;
        if (wrapped) {
            // A play ran to its end: the next goes straight on with the next
            // part, the notes still ringing included (round to the start after the last).
            offset_ = (offset_ + clipFrames_) % frames_;
            if (pos_ == frames_) {
                pos_ = 0;
                next_ = 0;
            }
        } else if (jumped) {
            Jump(offset_ + first);
        }
        clipPos_ = first + count;
        const size_t total = count;
        while (count > 0) {
            const size_t n = std::min({count, kBlock, frames_ - pos_});
            RenderBlock(out, n);
            out += 2 * n;
            count -= n;
            pos_ += n;
        }
        KeepMade(first, total, made, wrapped, jumped);
    }

private:
    enum class Keep {
        Off,    // synthesized every time
        First,  // the first play, kept as it is made
        Tail,   // the second play's start, kept over the first's while the first's end still rings
        Ready,  // read back
    };

    // How far into the next play a play's notes and their echo can be heard
    // (until the echo falls under the kept samples' step), plus time for the
    // top filter to settle.
    size_t TailFrames() const {
        if (!(feedback_ >= 0.0f && feedback_ < 0.95f)) return SIZE_MAX;  // an echo that never dies
        size_t end = clipFrames_;
        for (const ScoreEvent& e : events_)
            if (e.start < clipFrames_) end = std::max(end, e.start + e.length);
        const double passes = feedback_ > 0.0f ? std::ceil(std::log(1.0 / kKeptScale / 4.0) / std::log(static_cast<double>(feedback_))) : 0.0;
        return end - clipFrames_ + delay_ * (static_cast<size_t>(passes) + 2) + 4096;
    }

    void KeepMade(size_t first, size_t count, const float* made, bool wrapped, bool jumped) {
        if (keep_ == Keep::Off) return;
        if (jumped) {
            // From the very start the stream is as fresh as the first time;
            // anywhere else it is not a play from its start at all.
            if (first != 0) return StopKeeping();
            keep_ = Keep::First;
            kept_.clear();
        }
        if (wrapped) {
            if (keep_ != Keep::First || kept_.size() != 2 * clipFrames_) return StopKeeping();
            keep_ = Keep::Tail;
        }
        if (keep_ == Keep::First) {
            if (kept_.empty()) kept_.reserve(2 * clipFrames_);  // touched only as it fills
            for (size_t i = 0; i < 2 * count; ++i) kept_.push_back(ToKept(made[i]));
            return;
        }
        for (size_t i = 0; i < 2 * count; ++i) kept_[2 * first + i] = ToKept(made[i]);
        if (first + count >= tail_) {
            keep_ = Keep::Ready;
            // Nothing is synthesized again.
            std::vector<Sounding>().swap(sounding_);
            std::vector<ScoreEvent>().swap(events_);
            for (std::vector<float>* v : {&echoIn_, &echoL_, &echoR_}) std::vector<float>().swap(*v);
        }
    }

    void StopKeeping() {
        keep_ = Keep::Off;
        kept_ = {};
    }

    static int16_t ToKept(float v) {
        return static_cast<int16_t>(std::lround(std::clamp(v * kKeptScale, -32768.0f, 32767.0f)));
    }

    void Replay(size_t first, size_t count, float* out) const {
        const int16_t* in = kept_.data() + 2 * first;
        for (size_t i = 0; i < 2 * count; ++i) out[i] = static_cast<float>(in[i]) * (1.0f / kKeptScale);
    }

    Sounding Start(const ScoreEvent& e) {
        Sounding s{&e, e.drum ? LiveNote(Voice::Bass, 0, 0) : LiveNote(e.voice, e.midi, e.gate, e.variant), {}, 0, 0};
        if (e.drum) s.hit = RenderDrumMono(e.drumKind, e.seed);
        return s;
    }

    // Somewhere else in the song: the notes sounding there start part way in;
    // the echo starts empty.
    void Jump(size_t frame) {
        sounding_.clear();
        std::fill(echoIn_.begin(), echoIn_.end(), 0.0f);
        std::fill(echoL_.begin(), echoL_.end(), 0.0f);
        std::fill(echoR_.begin(), echoR_.end(), 0.0f);
        top_[0] = TopCut();
        top_[1] = TopCut();
        pos_ = frame;
        next_ = 0;
        std::vector<float> skip(kBlock);
        for (; next_ < events_.size() && events_[next_].start < frame; ++next_) {
            const ScoreEvent& e = events_[next_];
            if (e.start + e.length <= frame) continue;
            Sounding s = Start(e);
            for (size_t behind = frame - e.start; behind > 0 && !s.done();) {
                const size_t made = s.Render(skip.data(), std::min(behind, kBlock));
                if (made == 0) break;
                behind -= made;
            }
            if (!s.done()) sounding_.push_back(std::move(s));
        }
    }

    void RenderBlock(float* out, size_t n) {
        std::fill_n(dryL_, n, 0.0f);
        std::fill_n(dryR_, n, 0.0f);
        std::fill_n(send_, n, 0.0f);
        for (; next_ < events_.size() && events_[next_].start < pos_ + n; ++next_) {
            Sounding s = Start(events_[next_]);
            s.wait = events_[next_].start - pos_;
            sounding_.push_back(std::move(s));
        }
        float mono[kBlock];
        for (Sounding& s : sounding_) {
            const size_t from = s.wait;
            s.wait = 0;
            const size_t made = s.Render(mono, n - from);
            const ScoreEvent& e = *s.event;
            for (size_t i = 0; i < made; ++i) {
                dryL_[from + i] += mono[i] * e.gainL;
                dryR_[from + i] += mono[i] * e.gainR;
            }
            if (e.send != 0.0f)
                for (size_t i = 0; i < made; ++i) send_[from + i] += mono[i] * e.send;
        }
        sounding_.erase(std::remove_if(sounding_.begin(), sounding_.end(), [](const Sounding& s) { return s.done(); }),
                        sounding_.end());
        for (size_t i = 0; i < n; ++i) {
            // Ping-pong echo: the left tap feeds the right, the right the left.
            const size_t k = echoAt_;
            const float wl = echoIn_[k] + feedback_ * echoR_[k];
            const float wr = feedback_ * echoL_[k];
            echoIn_[k] = send_[i];
            echoL_[k] = wl;
            echoR_[k] = wr;
            echoAt_ = k + 1 == delay_ ? 0 : k + 1;
            out[2 * i] = level_ * top_[0].Run(dryL_[i] + wl);
            out[2 * i + 1] = level_ * top_[1].Run(dryR_[i] + wr);
        }
    }

    std::vector<ScoreEvent> events_;
    size_t frames_;      // the piece
    size_t clipFrames_;  // one play
    size_t offset_ = 0;  // where in the piece the current play began
    size_t clipPos_ = 0; // the next frame of the play to make
    size_t delay_;
    float feedback_, level_;
    std::vector<float> echoIn_, echoL_, echoR_;
    size_t echoAt_ = 0;
    TopCut top_[2];
    std::vector<Sounding> sounding_;
    size_t pos_ = 0;   // the next frame to make
    size_t next_ = 0;  // the next event to start
    float dryL_[kBlock], dryR_[kBlock], send_[kBlock];
    Keep keep_ = Keep::Off;
    size_t tail_ = 0;
    std::vector<int16_t> kept_;  // interleaved, one play
};

}  // namespace

size_t SongFrames(const Song& s) { return ToFrame(60.0 / s.bpm / 4.0 * 16 * s.bars / std::max(s.plays, 1)); }
size_t PieceFrames(const Song& s) { return SongFrames(s) * static_cast<size_t>(std::max(s.plays, 1)); }

engine::AudioClip StreamSong(const Song& song) {
    engine::AudioClip clip;
    clip.name = song.name;
    clip.sampleRate = kSampleRate;
    clip.channels = 2;
    clip.lengthFrames = SongFrames(song);
    clip.stream = std::make_shared<engine::StreamedSamples>(std::make_unique<SongStream>(song, true), 2, clip.lengthFrames);
    return clip;
}

engine::AudioClip RenderSong(const Song& song, size_t plays) {
    engine::AudioClip clip;
    clip.name = song.name;
    clip.sampleRate = kSampleRate;
    clip.channels = 2;
    const size_t frames = SongFrames(song);
    if (plays == 0) plays = PieceFrames(song) / std::max<size_t>(frames, 1);
    clip.samples.resize(frames * plays * 2);
    SongStream stream(song, false);
    for (size_t play = 0; play < plays; ++play) stream.Make(0, frames, clip.samples.data() + 2 * frames * play);
    return clip;
}

}  // namespace Assets::audio
