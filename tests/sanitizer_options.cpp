// The sanitizers' settings, built into every program of a sanitized build,
// so that a test or the program started by hand reports as it does under
// CTest. Settings in the environment still take precedence.
extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

const char* __lsan_default_options()
{
    return "suppressions=" GUSHARIN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

}
