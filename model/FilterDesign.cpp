#include "FilterDesign.h"

#include <cmath>

namespace FilterDesign
{
double besselI0 (double x)
{
    // sum over k of ((x/2)^k / k!)^2; the terms fall fast for the small
    // arguments used here, so stop once they no longer change the sum.
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;

    for (int k = 1; k < 500; ++k)
    {
        term *= quarterSquare / ((double) k * (double) k);
        const double next = sum + term;

        if (next == sum)
            break;

        sum = next;
    }

    return sum;
}

double sinc (double x)
{
    if (x == 0.0)
        return 1.0;

    const double pix = M_PI * x;
    return std::sin (pix) / pix;
}

double kaiser (int N, double beta, int n)
{
    const double a = 2.0 * n / (N - 1) - 1.0;
    return besselI0 (beta * std::sqrt (1.0 - a * a)) / besselI0 (beta);
}
} // namespace FilterDesign
