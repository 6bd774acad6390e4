#pragma once

// The sound server's types and function signatures only: the library itself
// is opened at run time.
#include <pulse/pulseaudio.h>

#include <QString>

// The functions of the sound server's client library that the program uses.
#define GUSHARIN_PULSE_FUNCTIONS(function) \
    function(pa_strerror) \
    function(pa_rtclock_now) \
    function(pa_threaded_mainloop_new) \
    function(pa_threaded_mainloop_free) \
    function(pa_threaded_mainloop_start) \
    function(pa_threaded_mainloop_stop) \
    function(pa_threaded_mainloop_lock) \
    function(pa_threaded_mainloop_unlock) \
    function(pa_threaded_mainloop_wait) \
    function(pa_threaded_mainloop_signal) \
    function(pa_threaded_mainloop_get_api) \
    function(pa_threaded_mainloop_once_unlocked) \
    function(pa_context_new) \
    function(pa_context_unref) \
    function(pa_context_connect) \
    function(pa_context_disconnect) \
    function(pa_context_errno) \
    function(pa_context_get_state) \
    function(pa_context_set_state_callback) \
    function(pa_context_get_server_info) \
    function(pa_context_rttime_new) \
    function(pa_operation_unref) \
    function(pa_stream_new) \
    function(pa_stream_unref) \
    function(pa_stream_connect_playback) \
    function(pa_stream_disconnect) \
    function(pa_stream_get_state) \
    function(pa_stream_set_state_callback) \
    function(pa_stream_set_write_callback) \
    function(pa_stream_cork) \
    function(pa_stream_write)

// The sound server's client library, opened when the sounds are loaded
// rather than when the program starts: with the libraries it brings along
// it would be a third of what the program loads before its palette shows.
// Without it the program runs all the same, silent.
struct PulseLibrary {
#define GUSHARIN_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    GUSHARIN_PULSE_FUNCTIONS(GUSHARIN_PULSE_POINTER)
#undef GUSHARIN_PULSE_POINTER
};

// The library with all of its functions, opened on the first call; null
// when it cannot be, with `problem` saying why.
const PulseLibrary* pulseLibrary(QString& problem);
