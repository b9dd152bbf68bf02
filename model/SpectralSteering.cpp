#include "SpectralSteering.h"

#include "codegen_template_data.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double epsilon = 1e-6; // keeps every denominator away from zero
constexpr double pathFactor = 0.707;
constexpr double inverseScale = 6.103515625e-05; // 1 / 16384, the inverse transform's scaling
constexpr int smoothingTaps = 2 * smoothingReach + 1;

constexpr int frontLeftFactorRow = 5;
constexpr int frontRightFactorRow = 6;
constexpr int sumFactorRow = 7;

double* binRow (DW& dw, int row) { return dw.work[row] + binRowOffset; }

// Upper bound tested first; NaN fails both tests and passes unchanged.
inline double clampMask (double m)
{
    const double floored = m < 0.0001 ? 0.0001 : m;
    return m > 8.0 ? 8.0 : floored;
}

// Bins below 0 do not exist (their ratio is 0); bins 8193 .. 8197 mirror
// bins 8191 .. 8187.
void fillRowEdges (double* ratio)
{
    for (int d = 1; d <= smoothingReach; ++d)
    {
        ratio[-d] = 0.0;
        ratio[transformBins - 1 + d] = ratio[transformBins - 1 - d];
    }
}
} // namespace

void formRatios (DW& dw, const InstP& instP)
{
    double* ratioLf = binRow (dw, Path::Lf);
    double* ratioRf = binRow (dw, Path::Rf);
    double* ratioC = binRow (dw, Path::C);
    double* ratioLs = binRow (dw, Path::Ls);
    double* ratioRs = binRow (dw, Path::Rs);
    double* factorLf = binRow (dw, frontLeftFactorRow);
    double* factorRf = binRow (dw, frontRightFactorRow);
    double* factorSum = binRow (dw, sumFactorRow);
    const double share = instP.commonShare;
    const double weight = instP.commonWeight;
    constexpr double factorScale = pathFactor * inverseScale;

    for (int k = 0; k < transformBins; ++k)
    {
        const creal_T xl = dw.specL[k];
        const creal_T xr = dw.specR[k];
        const double sRe = xl.re + xr.re;
        const double sIm = xl.im + xr.im;
        const double dRe = xl.re - xr.re;
        const double dIm = xl.im - xr.im;
        dw.specSum[k] = { sRe, sIm };

        const double sMag = std::sqrt (sRe * sRe + sIm * sIm);
        const double dMag = std::sqrt (dRe * dRe + dIm * dIm);
        const double lMag = std::sqrt (xl.re * xl.re + xl.im * xl.im);
        const double rMag = std::sqrt (xr.re * xr.re + xr.im * xr.im);

        const double p = std::fabs (sMag - dMag); // common magnitude
        const double c = share * p;
        const double aL = lMag - c;
        const double aR = rMag - c;
        const double b = weight * p;

        const double wL = aL + b;
        const double wR = aR + b;
        const double invL = 1.0 / (wL + epsilon);
        const double invR = 1.0 / (wR + epsilon);
        const double invS = 1.0 / (sMag + epsilon);

        ratioLf[k] = std::fabs (wL - std::fabs (aL - b)) * invL;
        ratioRf[k] = std::fabs (wR - std::fabs (aR - b)) * invR;
        ratioC[k] = p * invS;
        ratioLs[k] = std::fabs (aL) * invS;
        ratioRs[k] = std::fabs (aR) * invS;

        factorLf[k] = (wL * invL) * factorScale;
        factorRf[k] = (wR * invR) * factorScale;
        factorSum[k] = (sMag * invS) * factorScale;
    }

    for (double* ratio : { ratioLf, ratioRf, ratioC, ratioLs, ratioRs })
        fillRowEdges (ratio);
}

void formPathSpectrum (DW& dw, int path)
{
    const double* ratio = binRow (dw, path);
    const double* kernel = rtConstB.pathKernels[path][1];

    const double* factor = nullptr;
    const creal_T* input = nullptr;
    switch (path)
    {
        case Path::Lf:
            factor = binRow (dw, frontLeftFactorRow);
            input = dw.specL;
            break;
        case Path::Rf:
            factor = binRow (dw, frontRightFactorRow);
            input = dw.specR;
            break;
        case Path::C:
            factor = binRow (dw, sumFactorRow);
            input = dw.specSum;
            break;
        case Path::Ls:
            factor = binRow (dw, sumFactorRow);
            input = dw.specL;
            break;
        default:
            factor = binRow (dw, sumFactorRow);
            input = dw.specR;
            break;
    }

    double k0 = kernel[0], k1 = kernel[1], k2 = kernel[2], k3 = kernel[3], k4 = kernel[4], k5 = kernel[5];
    double k6 = kernel[6], k7 = kernel[7], k8 = kernel[8], k9 = kernel[9], k10 = kernel[10];
    static_assert (smoothingTaps == 11, "the smoothing sum below spells out eleven taps");

    creal_T* out = dw.pathSpec;
    for (int k = 0; k < transformBins; ++k)
    {
        // Bin k + 5 - j with tap j, lowest tap first.
        const double* r = ratio + k + smoothingReach;
        const double m = r[0] * k0 + r[-1] * k1 + r[-2] * k2 + r[-3] * k3 + r[-4] * k4 + r[-5] * k5
                         + r[-6] * k6 + r[-7] * k7 + r[-8] * k8 + r[-9] * k9 + r[-10] * k10;
        const double gain = clampMask (m) * factor[k];
        out[k].re = input[k].re * gain;
        out[k].im = input[k].im * gain;
    }

    // The inverse reads only the real parts of bins 0 and 8192.
    out[0].im = 0.0;
    out[transformBins - 1].im = 0.0;
}
