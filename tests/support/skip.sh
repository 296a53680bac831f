# How a test script skips, sourced by the scripts that may: the reason on
# a line "SKIP: WHY", which make test's summary lists. What make test's
# setup provides (scripts/setup.sh's packages, and what the build makes)
# may be missing only where that setup has not run: make test sets
# KALVENDROME_TESTS_SET_UP=1, and there the same want is a failure, so a
# broken setup cannot pass as a skip. Run by hand, the test still skips.

# The whole test is skipped (77), for a reason make test does not remove
# (not root, say).
skip() {  # why
    echo "SKIP: $1"
    exit 77
}

# The whole test is skipped for want of what make test provides.
skip_missing() {  # why
    missing_under_make_test "$1"
    skip "$1"
}

# Only a part of the test is skipped for want of what make test provides;
# the test goes on.
skip_part_missing() {  # why
    missing_under_make_test "$1"
    echo "SKIP: $1"
}

missing_under_make_test() {  # why
    [ "${KALVENDROME_TESTS_SET_UP:-}" = 1 ] || return 0
    echo "FAIL: $1, although make test has set up what its tests need (scripts/setup.sh and the build)"
    exit 1
}
