#include "codegen_template_data.h"

const InstP rtInstP = { 0.707, 1.6, 1.6, 0.5, 0.707 };

// Filled at load time from their defining rules.
const ConstP rtConstP {};
const ConstB rtConstB {};
