/*
 * Zeroes the five main preDecim rows (Lf, Rf, C, Ls, Rs), leaving row 3, LFE, untouched.
 */
#include "TransformStage.h"

#include <cstring>
#include <initializer_list>

void runTransformStage (DW& dw, const InstP&)
{
    for (int row : { 0, 1, 2, 4, 5 })
        std::memset (dw.preDecim[row], 0, sizeof (dw.preDecim[row]));
}
