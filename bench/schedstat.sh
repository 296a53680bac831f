# Sourced by the CPU benchmarks. /proc/PID/schedstat counts nanoseconds;
# /proc/PID/stat's 10 ms ticks cannot resolve a waiting clock.

# Nanoseconds of CPU used so far by every thread of a process.
cpu_ns() {
    local total=0 run rest
    for stat in /proc/"$1"/task/*/schedstat; do
        read -r run rest <"$stat" 2>/dev/null || continue
        total=$((total + run))
    done
    echo "$total"
}
