#!/usr/bin/env bash
# Rewrites tests/fixtures/qso/hostile.{adx,adi} from the exporter and checks the ADX with
# xmllint (Debian libxml2-utils). Run from the repository root after building into build/.
set -euo pipefail
VELKOR_UPDATE_FIXTURES=1 build/tests/core_shared_tests --gtest_filter='QsoExporterTest.HostileTextStaysWellFormed'
xmllint --noout tests/fixtures/qso/hostile.adx
echo "hostile.adx is well-formed"
