# Reads what `ctest --output-on-failure` printed of the suites under Wine
# (carriage returns taken out) and prints a line for each suite that did not
# pass: its name, a tab, how often Wine said that its stream to the sound
# server ran dry (Wine's warning "Underflow") while the suite's failures came
# about, a tab, and the failures. The count is 0 unless every failure came
# so: a failure with no such word before it, since the last result that
# Qt Test gave, a crash or a timeout, has another reason.
function flush() {
    if (suite == "")
        return
    if (!excused || failures == "")
        dry = 0
    print suite "\t" dry "\t" (failures == "" ? status : failures)
    suite = ""
}

/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ *Start +[0-9]+: / || /tests passed, [0-9]+ tests failed/ {
    flush()
    if ($0 ~ /Test +#/ && $0 !~ / Passed +[0-9.]+ sec/) {
        suite = $0
        sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", suite)
        sub(/ .*/, "", suite)
        status = $0
        sub(/.*\*\*\*/, "", status)
        sub(/ +[0-9.]+ sec$/, "", status)
        # Only a suite that ran to its end and counted its failures.
        excused = status == "Failed"
        dry = 0
        since = 0
        failures = ""
    }
    next
}

suite == "" { next }

/: Underflow$/ { since++ }

/"(PASS   |FAIL!  |SKIP   |XFAIL  |XPASS  |BPASS  |BFAIL  |BXPASS |BXFAIL ): / {
    if ($0 ~ /"FAIL!  : /) {
        failure = $0
        sub(/.*"FAIL!  : [^:]*::/, "", failure)
        sub(/\).*/, ")", failure)
        failures = failures (failures == "" ? "" : "; ") failure
        if (since == 0)
            excused = 0
        dry += since
    }
    since = 0
}

END { flush() }
