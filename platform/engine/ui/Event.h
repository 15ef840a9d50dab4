#pragma once
// A list of handlers a widget calls: onClick, onValueChanged, onEndEdit.
// Scenes bind component operations to it, usually through Bind(), which
// holds the component weakly so a handler of a destroyed object does nothing.
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"

namespace engine::ui {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void AddListener(Handler handler) {
        if (handler) handlers_.push_back(std::move(handler));
    }
    // A handler that ignores the event's arguments (a toggle bound to "ChangeMusicSetting()").
    template <class F>
        requires(sizeof...(Args) > 0 && std::is_invocable_v<F&> && !std::is_invocable_v<F&, Args...>)
    void AddListener(F handler) {
        handlers_.push_back([h = std::move(handler)](Args...) mutable { h(); });
    }
    void RemoveAllListeners() { handlers_.clear(); }
    size_t listenerCount() const { return handlers_.size(); }

    // Handlers may add or remove handlers; this call runs the ones present when it began.
    void Invoke(Args... args) const {
        const auto copy = handlers_;
        for (const auto& h : copy) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

// Calls component.method() as long as the component's object exists.
template <class T>
std::function<void()> Bind(T& component, void (T::*method)()) {
    return [ref = Ref<T>(&component), method] {
        if (T* c = ref.get()) (c->*method)();
    };
}

}  // namespace engine::ui
