// Made by tools/lumeno_fft_wisdom: FFTW's patient plans for the model's
// transforms on this kind of machine (see FftWisdom.h).

#include "FftWisdom.h"

// makePlans imports this text with fftw_import_wisdom_from_string and then plans all four
// transforms with FFTW_PATIENT, FFTW_WISDOM_ONLY and the added FFTW_DESTROY_INPUT, so it only
// helps if it holds plans for exactly those sizes, directions and flags. If the import is refused
// or any one of the four transforms finds no plan in it, planModelTransforms destroys whatever it
// made, fromWisdom stays false and all four are planned by FFTW_ESTIMATE instead. The text is
// therefore regenerated by the tool whenever the transforms or the FFTW build change, never
// patched by hand.
const char* const storedFftWisdom = R"wisdom((fftw-3.3.10 fftw_wisdom #x458a31c8 #x92381c4c #x4f974889 #xcd46f97e
  (fftw_dft_vrank_geq1_register 0 #x10048 #x10048 #x0 #xaaff97f1 #x4bd14fac #x4541a801 #x3cf01e7c)
  (fftw_dft_vrank_geq1_register 0 #x10048 #x10048 #x0 #x5319237d #x73c100df #x43f5d9dd #x5998efc2)
  (fftw_codelet_r2cfII_8 2 #x10048 #x10048 #x0 #x9e3baa1e #xf322440b #xd09b1303 #x18fbbabf)
  (fftw_codelet_r2cbIII_2 2 #x10048 #x10048 #x0 #xd6ec99ee #xd99f1308 #x8a621355 #x54f0acae)
  (fftw_codelet_t2fv_32_avx 0 #x10048 #x10048 #x0 #x9208a52b #x2d2ad097 #x6067ffe4 #xcda7baf8)
  (fftw_codelet_r2cbIII_2 2 #x10048 #x10048 #x0 #xe56cd49c #xfdd7cbd9 #xa56dc8e9 #xc8d06420)
  (fftw_codelet_hc2cbdftv_2_avx 0 #x10048 #x10048 #x0 #x6bea041a #xfe11dc0b #xefdc575d #xabb615e3)
  (fftw_codelet_r2cfII_2 2 #x10048 #x10048 #x0 #x326e1847 #x46d0d5f5 #xb2f15e22 #xf96e89af)
  (fftw_codelet_t2bv_32_avx 0 #x10048 #x10048 #x0 #x386ee9af #x3a9a8a3a #x8fcf528b #x8bc64ea6)
  (fftw_codelet_t2bv_4_avx 0 #x10048 #x10048 #x0 #x8768cd99 #x8e157e0f #xf72280f6 #x3e3f44fd)
  (fftw_codelet_hc2cfdftv_8_avx 0 #x10048 #x10048 #x0 #x05f054e7 #xb7f76325 #x60f16f37 #xf4ada139)
  (fftw_codelet_t2fv_64_avx 0 #x10048 #x10048 #x0 #x0b22b2a8 #x28986390 #x80128b0e #xa779360d)
  (fftw_codelet_t2fv_4_avx 0 #x10048 #x10048 #x0 #x2b623273 #xb8063042 #x8d774f73 #x751e7cae)
  (fftw_codelet_hc2cbdftv_2_avx 0 #x10048 #x10048 #x0 #x1d344436 #x5b954c67 #x0ebe3a4c #x95b81b3e)
  (fftw_codelet_r2cb_2 2 #x10048 #x10048 #x0 #x5d9982c2 #x96a9518d #x942f8257 #x9a5961e0)
  (fftw_codelet_t2bv_8_avx 0 #x10048 #x10048 #x0 #x3fe1fbbd #x1bff1380 #x0900d510 #xbf6eb6b6)
  (fftw_codelet_n2fv_32_avx 0 #x10048 #x10048 #x0 #xfacc7de5 #x6d194dae #x7a176acb #x2f7c1f25)
  (fftw_codelet_r2cb_2 2 #x10048 #x10048 #x0 #x4937f2e1 #x2d3cc8dd #xabf946fe #xa4669e16)
  (fftw_dft_vrank_geq1_register 0 #x10048 #x10048 #x0 #xd7bce8ba #xcab93e2f #x27a2dc1c #x8109acec)
  (fftw_codelet_n2bv_8_avx 0 #x10048 #x10048 #x0 #x2c9c915e #xde0319c0 #xc6d1895b #xb7f612d7)
  (fftw_dft_vrank_geq1_register 0 #x10048 #x10048 #x0 #xfa5a6694 #x3ee3f64a #x1e9b8f52 #xbc0eeb7b)
  (fftw_codelet_n2bv_16_avx 0 #x10048 #x10048 #x0 #xac7c1bc3 #x6b16a080 #x30780c41 #x93fe203d)
  (fftw_codelet_r2cf_2 2 #x10048 #x10048 #x0 #x5e097b05 #x6e0d6250 #xbd8a700a #xb202d582)
  (fftw_codelet_t2bv_64_avx 0 #x10048 #x10048 #x0 #x7e441cca #x725d70fe #x87b09622 #x9ea388de)
  (fftw_codelet_hc2cfdftv_2_avx 0 #x10048 #x10048 #x0 #x4fc99822 #xf85b48fc #x7d0a0313 #x81834ad0)
  (fftw_codelet_r2cf_8 2 #x10048 #x10048 #x0 #xf5e39dc8 #x4fb1cb4b #xd4a0b00e #x7a7661fa)
  (fftw_codelet_n2fv_8_avx 0 #x10048 #x10048 #x0 #x95efe1fc #x9935218b #x5bb00302 #x9b76188e)
)
)wisdom";
