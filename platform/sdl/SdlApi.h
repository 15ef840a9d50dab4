/*
 * Turns plain SDL calls into calls through function pointers, in three steps that share the same
 * names. The two lists below expand into one extern pointer per function in sdl::api, SdlApi.cpp
 * expands them again to define and fill those pointers, and the macros at the end rewrite each
 * listed name into its pointer. A new function therefore needs both a list entry and a macro.
 * Without PF_SDL_LOADED_LATE, or in C, only the SDL headers are included and calls link directly.
 * Check Load before relying on results: after a failed load, the zero a call returns can read as
 * success.
 */
#pragma once
// SDL and SDL_ttf, loaded the first time the desktop backend calls them
// rather than when the program starts: a headless run never opens a window,
// and the sixty-odd libraries behind SDL (display, sound, fonts) cost it
// more than its whole game. The backend's sources are compiled with this
// header forced in front (PF_SDL_LOADED_LATE): each SDL call below goes
// through a pointer that loads the libraries on first use. A call to a
// function missing from these lists fails to link: add it here.
#include <SDL.h>
#include <SDL_ttf.h>

#if defined(PF_SDL_LOADED_LATE) && defined(__cplusplus)
#include <string>

// X is applied once to each name, so one list serves declaration, definition, lookup and
// assignment. LoadAll looks these names up in libSDL2 and sets the pointers only when all are
// found, so a single name the installed library does not export makes the whole load fail, not
// just that call. Every entry but the last needs its trailing backslash, since the first line
// without one ends the macro.
#define PF_SDL_FUNCTIONS(X) \
    X(SDL_AddEventWatch) \
    X(SDL_CloseAudioDevice) \
    X(SDL_CreateRenderer) \
    X(SDL_CreateTexture) \
    X(SDL_CreateTextureFromSurface) \
    X(SDL_CreateWindow) \
    X(SDL_DelEventWatch) \
    X(SDL_Delay) \
    X(SDL_DestroyRenderer) \
    X(SDL_DestroyTexture) \
    X(SDL_DestroyWindow) \
    X(SDL_FreeSurface) \
    X(SDL_GL_GetProcAddress) \
    X(SDL_GameControllerClose) \
    X(SDL_GameControllerGetButtonFromString) \
    X(SDL_GameControllerGetJoystick) \
    X(SDL_GameControllerGetStringForButton) \
    X(SDL_GameControllerOpen) \
    X(SDL_GetCurrentDisplayMode) \
    X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetError) \
    X(SDL_GetHint) \
    X(SDL_GetKeyFromName) \
    X(SDL_GetKeyName) \
    X(SDL_GetKeyboardState) \
    X(SDL_GetPerformanceCounter) \
    X(SDL_GetPerformanceFrequency) \
    X(SDL_GetRenderTarget) \
    X(SDL_GetRendererInfo) \
    X(SDL_GetRendererOutputSize) \
    X(SDL_GetTicks64) \
    X(SDL_GetWindowDisplayIndex) \
    X(SDL_GetWindowFlags) \
    X(SDL_GetWindowSize) \
    X(SDL_InitSubSystem) \
    X(SDL_IntersectRect) \
    X(SDL_IsGameController) \
    X(SDL_JoystickGetDeviceInstanceID) \
    X(SDL_JoystickInstanceID) \
    X(SDL_NumJoysticks) \
    X(SDL_OpenAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_PollEvent) \
    X(SDL_QuitSubSystem) \
    X(SDL_RenderClear) \
    X(SDL_RenderCopy) \
    X(SDL_RenderCopyExF) \
    X(SDL_RenderCopyF) \
    X(SDL_RenderFillRect) \
    X(SDL_RenderFillRectF) \
    X(SDL_RenderFlush) \
    X(SDL_RenderPresent) \
    X(SDL_RenderReadPixels) \
    X(SDL_RenderSetClipRect) \
    X(SDL_SetHint) \
    X(SDL_SetRenderDrawBlendMode) \
    X(SDL_SetRenderDrawColor) \
    X(SDL_SetRenderTarget) \
    X(SDL_SetTextureAlphaMod) \
    X(SDL_SetTextureBlendMode) \
    X(SDL_SetTextureColorMod) \
    X(SDL_SetTextureScaleMode) \
    X(SDL_SetWindowFullscreen) \
    X(SDL_SetWindowMinimumSize) \
    X(SDL_StartTextInput) \
    X(SDL_UpdateTexture) \
    X(SDL_WasInit)

// A list of its own because LoadAll looks these names up through the libSDL2_ttf handle. A TTF
// name put in the SDL list would be searched for in the core library, not be found there, and fail
// the whole load.
#define PF_TTF_FUNCTIONS(X) \
    X(TTF_CloseFont) \
    X(TTF_FontHeight) \
    X(TTF_Init) \
    X(TTF_OpenFont) \
    X(TTF_Quit) \
    X(TTF_RenderUTF8_Blended_Wrapped) \
    X(TTF_SetFontHinting) \
    X(TTF_SetFontWrappedAlign)

namespace sdl::api {
// The leading :: picks SDL's own declaration, so each pointer takes its exact signature: SDL_Delay
// becomes a pointer to a function that takes a Uint32 and returns nothing. decltype does not
// evaluate its operand, so nothing here needs SDL at link time. The redirecting macros must stay
// below this expansion, or ::name would be rewritten as well.
#define PF_SDL_DECLARE(name) extern decltype(&::name) name;
PF_SDL_FUNCTIONS(PF_SDL_DECLARE)
PF_TTF_FUNCTIONS(PF_SDL_DECLARE)
#undef PF_SDL_DECLARE

// Loads both libraries and every function above, once; false with the reason
// when one is missing (then every call does nothing and returns zero).
bool Load(std::string* error = nullptr);
}  // namespace sdl::api

#ifndef PF_SDL_API_IMPLEMENTATION
// Written out one by one because a macro cannot define another macro. A name is not expanded again
// inside its own replacement, so these do not recurse. They must follow the SDL includes, or SDL's
// own declarations would be rewritten. SdlApi.cpp skips them because it needs the real names. The
// rewrite is textual, so ::SDL_AddEventWatch in a backend source would not compile; use the name
// without the colons.
#define SDL_AddEventWatch ::sdl::api::SDL_AddEventWatch
#define SDL_CloseAudioDevice ::sdl::api::SDL_CloseAudioDevice
#define SDL_CreateRenderer ::sdl::api::SDL_CreateRenderer
#define SDL_CreateTexture ::sdl::api::SDL_CreateTexture
#define SDL_CreateTextureFromSurface ::sdl::api::SDL_CreateTextureFromSurface
#define SDL_CreateWindow ::sdl::api::SDL_CreateWindow
#define SDL_DelEventWatch ::sdl::api::SDL_DelEventWatch
#define SDL_Delay ::sdl::api::SDL_Delay
#define SDL_DestroyRenderer ::sdl::api::SDL_DestroyRenderer
#define SDL_DestroyTexture ::sdl::api::SDL_DestroyTexture
#define SDL_DestroyWindow ::sdl::api::SDL_DestroyWindow
#define SDL_FreeSurface ::sdl::api::SDL_FreeSurface
#define SDL_GL_GetProcAddress ::sdl::api::SDL_GL_GetProcAddress
#define SDL_GameControllerClose ::sdl::api::SDL_GameControllerClose
#define SDL_GameControllerGetButtonFromString ::sdl::api::SDL_GameControllerGetButtonFromString
#define SDL_GameControllerGetJoystick ::sdl::api::SDL_GameControllerGetJoystick
#define SDL_GameControllerGetStringForButton ::sdl::api::SDL_GameControllerGetStringForButton
#define SDL_GameControllerOpen ::sdl::api::SDL_GameControllerOpen
#define SDL_GetCurrentDisplayMode ::sdl::api::SDL_GetCurrentDisplayMode
#define SDL_GetCurrentVideoDriver ::sdl::api::SDL_GetCurrentVideoDriver
#define SDL_GetDisplayUsableBounds ::sdl::api::SDL_GetDisplayUsableBounds
// TTF_GetError is a macro for SDL_GetError, so it comes through here and needs no entry of its
// own. After a failed load this returns null instead of a message, so do not build a std::string
// from it until Load has succeeded.
#define SDL_GetError ::sdl::api::SDL_GetError
#define SDL_GetHint ::sdl::api::SDL_GetHint
#define SDL_GetKeyFromName ::sdl::api::SDL_GetKeyFromName
#define SDL_GetKeyName ::sdl::api::SDL_GetKeyName
#define SDL_GetKeyboardState ::sdl::api::SDL_GetKeyboardState
#define SDL_GetPerformanceCounter ::sdl::api::SDL_GetPerformanceCounter
// Zero after a failed load, so it must not be used as a divisor before Load has succeeded.
#define SDL_GetPerformanceFrequency ::sdl::api::SDL_GetPerformanceFrequency
#define SDL_GetRenderTarget ::sdl::api::SDL_GetRenderTarget
#define SDL_GetRendererInfo ::sdl::api::SDL_GetRendererInfo
#define SDL_GetRendererOutputSize ::sdl::api::SDL_GetRendererOutputSize
#define SDL_GetTicks64 ::sdl::api::SDL_GetTicks64
#define SDL_GetWindowDisplayIndex ::sdl::api::SDL_GetWindowDisplayIndex
#define SDL_GetWindowFlags ::sdl::api::SDL_GetWindowFlags
#define SDL_GetWindowSize ::sdl::api::SDL_GetWindowSize
#define SDL_InitSubSystem ::sdl::api::SDL_InitSubSystem
#define SDL_IntersectRect ::sdl::api::SDL_IntersectRect
#define SDL_IsGameController ::sdl::api::SDL_IsGameController
#define SDL_JoystickGetDeviceInstanceID ::sdl::api::SDL_JoystickGetDeviceInstanceID
#define SDL_JoystickInstanceID ::sdl::api::SDL_JoystickInstanceID
#define SDL_NumJoysticks ::sdl::api::SDL_NumJoysticks
#define SDL_OpenAudioDevice ::sdl::api::SDL_OpenAudioDevice
#define SDL_PauseAudioDevice ::sdl::api::SDL_PauseAudioDevice
#define SDL_PollEvent ::sdl::api::SDL_PollEvent
#define SDL_QuitSubSystem ::sdl::api::SDL_QuitSubSystem
#define SDL_RenderClear ::sdl::api::SDL_RenderClear
#define SDL_RenderCopy ::sdl::api::SDL_RenderCopy
#define SDL_RenderCopyExF ::sdl::api::SDL_RenderCopyExF
#define SDL_RenderCopyF ::sdl::api::SDL_RenderCopyF
#define SDL_RenderFillRect ::sdl::api::SDL_RenderFillRect
#define SDL_RenderFillRectF ::sdl::api::SDL_RenderFillRectF
#define SDL_RenderFlush ::sdl::api::SDL_RenderFlush
#define SDL_RenderPresent ::sdl::api::SDL_RenderPresent
#define SDL_RenderReadPixels ::sdl::api::SDL_RenderReadPixels
#define SDL_RenderSetClipRect ::sdl::api::SDL_RenderSetClipRect
#define SDL_SetHint ::sdl::api::SDL_SetHint
#define SDL_SetRenderDrawBlendMode ::sdl::api::SDL_SetRenderDrawBlendMode
#define SDL_SetRenderDrawColor ::sdl::api::SDL_SetRenderDrawColor
#define SDL_SetRenderTarget ::sdl::api::SDL_SetRenderTarget
#define SDL_SetTextureAlphaMod ::sdl::api::SDL_SetTextureAlphaMod
#define SDL_SetTextureBlendMode ::sdl::api::SDL_SetTextureBlendMode
#define SDL_SetTextureColorMod ::sdl::api::SDL_SetTextureColorMod
#define SDL_SetTextureScaleMode ::sdl::api::SDL_SetTextureScaleMode
#define SDL_SetWindowFullscreen ::sdl::api::SDL_SetWindowFullscreen
#define SDL_SetWindowMinimumSize ::sdl::api::SDL_SetWindowMinimumSize
#define SDL_StartTextInput ::sdl::api::SDL_StartTextInput
#define SDL_UpdateTexture ::sdl::api::SDL_UpdateTexture
#define SDL_WasInit ::sdl::api::SDL_WasInit
#define TTF_CloseFont ::sdl::api::TTF_CloseFont
#define TTF_FontHeight ::sdl::api::TTF_FontHeight
#define TTF_Init ::sdl::api::TTF_Init
#define TTF_OpenFont ::sdl::api::TTF_OpenFont
#define TTF_Quit ::sdl::api::TTF_Quit
#define TTF_RenderUTF8_Blended_Wrapped ::sdl::api::TTF_RenderUTF8_Blended_Wrapped
#define TTF_SetFontHinting ::sdl::api::TTF_SetFontHinting
#define TTF_SetFontWrappedAlign ::sdl::api::TTF_SetFontWrappedAlign
#endif
#endif
