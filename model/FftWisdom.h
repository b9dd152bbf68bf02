// FFTW wisdom for the model's four transforms: the plans that FFTW's patient
// planner chose for them. Made by tools/lumeno_fft_wisdom (see the README),
// which writes FftWisdom.cpp; FFTW accepts it only from the same FFTW build.

#pragma once

extern const char* const storedFftWisdom;
