# The Debian packages each part of the work needs; sourced by the other scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake g++ make libgtest-dev libgmock-dev)
