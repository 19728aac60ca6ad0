// Program state owned by the foundation helpers.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <random>

struct FoundationState {
    QString registryFile;  // empty: the per-user settings file

    // How the user types and sees numbers and dates; set at start-up from the
    // settings, never taken from the process locale.
    QString DecimalSeparator = QStringLiteral(".");
    bool SystemNeedsComma = false;  // parsers read "." as ","
    int DateOrder = 0;  // 1 day-month-year, 2 month-day-year, 3 year-month-day; 0 until set
    QString DateSeparator = QStringLiteral("/");
    // The code page of the interface language, where texts must be single
    // bytes (query strings). Set by the language layer.
    int InterfaceCodePage = 1252;

    // The random digits of the scrambling routines.
    std::mt19937 ScrambleRandom{std::random_device{}()};
    // Tests: reseeding "from the clock" uses this seed, so outputs repeat.
    std::optional<std::uint32_t> ScrambleFixedSeed;

    // Tests: the time the clock stands at (foundation/clock.h).
    std::optional<QDateTime> FixedNow;
};

FoundationState& Foundation();
// Back to the state of a fresh start (tests).
void ResetFoundationState();
