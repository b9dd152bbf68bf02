#include "SpectralSteering.h"

#include "VectorDispatch.h"
#include "codegen_template_data.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double epsilon = 1e-6; // keeps every denominator away from zero
constexpr double pathFactor = 0.707;
constexpr double inverseScale = 6.103515625e-05; // 1 / 16384, the inverse transform's scaling

constexpr int frontLeftFactorRow = 5;
constexpr int frontRightFactorRow = 6;
constexpr int sumFactorRow = 7;

double* binRow (DW& dw, int row) { return dw.work[row] + binRowOffset; }

// Upper bound tested first; NaN fails both tests and passes unchanged.
LUMENO_VECTOR_BODY double clampMask (double m)
{
    const double capped = 8.0 < m ? 8.0 : m;
    return 0.0001 > capped ? 0.0001 : capped;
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

// From the two spectra: their sum, the five ratios and the three factors.
// Magnitudes are sqrt(re^2 + im^2), which agrees with the scaled form
// |x| sqrt(1 + (y/x)^2) to within a unit in the last place and needs no
// division; the squares cannot overflow for spectra of any samples a float
// can hold. Each denominator's reciprocal is formed once and serves both the
// ratio and the factor of its paths.
LUMENO_VECTOR_BODY void ratiosBody (const creal_T* __restrict specL, const creal_T* __restrict specR, creal_T* __restrict specSum, double* __restrict ratioLf, double* __restrict ratioRf, double* __restrict ratioC, double* __restrict ratioLs, double* __restrict ratioRs, double* __restrict factorLf, double* __restrict factorRf, double* __restrict factorSum, double share, double weight)
{
    constexpr double factorScale = pathFactor * inverseScale;

    for (int k = 0; k < transformBins; ++k)
    {
        const creal_T xl = specL[k];
        const creal_T xr = specR[k];
        const double sRe = xl.re + xr.re;
        const double sIm = xl.im + xr.im;
        const double dRe = xl.re - xr.re;
        const double dIm = xl.im - xr.im;
        specSum[k] = { sRe, sIm };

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
}

LUMENO_VECTOR_FORMS (ratios,
                     (const creal_T* specL, const creal_T* specR, creal_T* specSum, double* ratioLf, double* ratioRf, double* ratioC, double* ratioLs, double* ratioRs, double* factorLf, double* factorRf, double* factorSum, double share, double weight),
                     (specL, specR, specSum, ratioLf, ratioRf, ratioC, ratioLs, ratioRs, factorLf, factorRf, factorSum, share, weight))

// The kernel is symmetric about its centre tap: the two bins at the same
// distance share a product.
LUMENO_VECTOR_BODY void pathBody (const double* __restrict ratio, const double* kernel, const double* __restrict factor, const creal_T* __restrict input, creal_T* __restrict out)
{
    const double centre = kernel[smoothingReach];
    const double k1 = kernel[smoothingReach - 1], k2 = kernel[smoothingReach - 2], k3 = kernel[smoothingReach - 3];
    const double k4 = kernel[smoothingReach - 4], k5 = kernel[smoothingReach - 5];

    for (int k = 0; k < transformBins; ++k)
    {
        const double* r = ratio + k;
        const double m = centre * r[0] + k1 * (r[-1] + r[1]) + k2 * (r[-2] + r[2]) + k3 * (r[-3] + r[3])
                         + k4 * (r[-4] + r[4]) + k5 * (r[-5] + r[5]);
        const double gain = clampMask (m) * factor[k];
        out[k].re = input[k].re * gain;
        out[k].im = input[k].im * gain;
    }
}

LUMENO_VECTOR_FORMS (path,
                     (const double* ratio, const double* kernel, const double* factor, const creal_T* input, creal_T* out),
                     (ratio, kernel, factor, input, out))
} // namespace

void formRatios (DW& dw, const InstP& instP)
{
    LUMENO_DISPATCH (ratios, dw.specL, dw.specR, dw.specSum, binRow (dw, Path::Lf), binRow (dw, Path::Rf), binRow (dw, Path::C), binRow (dw, Path::Ls), binRow (dw, Path::Rs), binRow (dw, frontLeftFactorRow), binRow (dw, frontRightFactorRow), binRow (dw, sumFactorRow), instP.commonShare, instP.commonWeight);

    for (int path = 0; path < pathCount; ++path)
        fillRowEdges (binRow (dw, path));
}

void formPathSpectrum (DW& dw, int path)
{
    const creal_T* input[pathCount] = { dw.specL, dw.specR, dw.specSum, dw.specL, dw.specR };
    constexpr int factorRow[pathCount] = { frontLeftFactorRow, frontRightFactorRow, sumFactorRow, sumFactorRow, sumFactorRow };

    LUMENO_DISPATCH (path, binRow (dw, path), rtConstB.pathKernels[path][1], binRow (dw, factorRow[path]), input[path], dw.pathSpec);

    // The inverse reads only the real parts of bins 0 and 8192.
    dw.pathSpec[0].im = 0.0;
    dw.pathSpec[transformBins - 1].im = 0.0;
}
