#!/bin/sh
# Online versus over a bad network, at length: MATCHES (default 100)
# autoplayed matches, PARALLEL (default 10) at once, between network
# namespaces made for the run, over a link of 100 ms +- 30 ms round trip and
# 5 % loss each way (the suite's test plays three). Needs root and
# vde-switch, vde-wirefilter and nftables; without them it says so and skips.
# Usage: bench/cloud/netfaults.sh [BUILD_DIR]   (default: build)
set -eu
build=${1:-build}
start=$(date +%s)
PF_NETFAULT_MATCHES=${MATCHES:-100} PF_NETFAULT_PARALLEL=${PARALLEL:-10} \
    "$build/tests/cloud/test_cloud" --gtest_filter='VersusNetFaultsTest.MatchesFinishWithTheServicesFields'
echo "${MATCHES:-100} matches, ${PARALLEL:-10} at once, in $(( $(date +%s) - start )) s on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
