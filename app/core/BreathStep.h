#pragma once

// A breath moves through its phases in this order; a hold of no length is skipped.
// holdFull follows the inhale, holdEmpty the exhale.
enum class BreathStep { idle, inhale, holdFull, exhale, holdEmpty, done };

const char *toString(BreathStep step);
