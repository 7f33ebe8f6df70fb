#pragma once

#include "LinkSession.h"
#include "TimelineBeatClock.h"

/** A Link session's beats are placed as any timeline's: Link's name for the beat placer. */
using LinkBeatClock = TimelineBeatClock;
