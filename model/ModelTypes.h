// Plain types of the upmix model's interface, shared by its tables and by
// every implementation of its step.

#pragma once

struct creal_T
{
    double re;
    double im;
};

// Instance parameters: constant, shared read-only by every instance.
struct InstP
{
    double lfeGain;
    double frontLeftGain;
    double frontRightGain;
    double commonShare;
    double commonWeight;
};

constexpr int modelFrameSize = 1024;
