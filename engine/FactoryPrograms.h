#pragma once

#include <array>

/** One factory program: every parameter except power and sidechain. */
struct FactoryProgram
{
    const char* category;
    const char* name;
    int inL, inR;           // input-gain steps 0 ... 20
    float thL, thR;         // thresholds 0 ... 10
    int tcL, tcR;           // time-constant switch positions 1 ... 6
    int agc;                // 0 Left/Right, 1 Lat/Vert
    int link;               // 0 or 1
    float dcL, dcR, bplus, balL, balR;   // trims -1 ... 1
    float makeup;           // dB
};

extern const std::array<FactoryProgram, 150> kPrograms;
