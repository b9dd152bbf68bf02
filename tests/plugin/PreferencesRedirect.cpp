// Every test in this executable runs with the preferences file redirected
// into a fresh temporary folder and no common file to fall back on, so no
// test reads or writes the machine's real preferences.

#include "Preferences.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PreferencesRedirectEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        folder = makeScratchFolder ("lumeno-test-prefs");
        redirect = std::make_unique<ScopedPreferencesFileRedirect> (folder.getChildFile ("Preferences/lumeno_preferences.xml"));
    }

    void TearDown() override
    {
        redirect.reset();
        folder.deleteRecursively();
    }

private:
    juce::File folder;
    std::unique_ptr<ScopedPreferencesFileRedirect> redirect;
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment (new PreferencesRedirectEnvironment);
} // namespace
