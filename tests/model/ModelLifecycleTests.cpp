/*
 * Checks a model instance before and after codegen_template_initialize and across reset:
 * initialization points rtM_ at the instance's own rtDW and at rtInstP and sets the decimator's
 * three indices, while reset zeroes delay lines and inputs but keeps the index fields where
 * stepping or the test left them.
 */
#include "codegen_template.h"
#include "codegen_template_data.h"

#include <gtest/gtest.h>

#include <memory>

TEST (ModelLifecycle, InitialiseSetsRecordAndDecimatorIndices)
{
    auto model = std::make_unique<UpmixModel>();
    EXPECT_EQ (model->rtM_.dwork, nullptr);
    EXPECT_EQ (model->rtM_.errorStatus, nullptr);
    EXPECT_FALSE (model->OverrunFlag);

    model->codegen_template_initialize();
    EXPECT_EQ (model->rtM_.dwork, &model->rtDW);
    EXPECT_EQ (model->rtM_.instP, &rtInstP);
    EXPECT_EQ (model->rtDW.decimPhase, 1);
    EXPECT_EQ (model->rtDW.decimCoeffIndex, 24);
    EXPECT_EQ (model->rtDW.decimTapIndex, 23);
}

TEST (ModelLifecycle, ResetKeepsIndexFields)
{
    auto model = std::make_unique<UpmixModel>();
    model->codegen_template_initialize();
    model->rtDW.analysisIndex[0] = model->rtDW.analysisIndex[1] = 4096;
    model->rtDW.decimTapIndex = 30;
    model->rtDW.lfeDelay[100] = 1.0;
    model->rtU_InL[5] = 0.5;

    // Every field set above is away from both zero and its starting value, so each check below
    // tells a cleared field from a kept one.
    model->reset();

    EXPECT_EQ (model->rtDW.lfeDelay[100], 0.0);
    EXPECT_EQ (model->rtU_InL[5], 0.0);
    EXPECT_EQ (model->rtDW.analysisIndex[0], 4096);
    EXPECT_EQ (model->rtDW.decimTapIndex, 30);
    EXPECT_EQ (model->rtDW.decimPhase, 1);
}
