// The built Lumeno.vst3 loaded as a Linux VST3 host loads a module: dlopen,
// ModuleEntry, GetPluginFactory; and unloaded in the reverse order.

#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

class Vst3Module
{
public:
    // Reports a failure and leaves factory() null when the module does not load.
    explicit Vst3Module (const char* binary)
    {
        library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return;
        }

        auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (library, "ModuleEntry"));
        auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (library, "GetPluginFactory"));
        EXPECT_NE (dlsym (library, "ModuleExit"), nullptr);

        if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library))
        {
            ADD_FAILURE() << "ModuleEntry or GetPluginFactory missing or failing";
            return;
        }

        pluginFactory = getFactory();
        EXPECT_NE (pluginFactory, nullptr);
    }

    ~Vst3Module()
    {
        if (pluginFactory != nullptr)
            pluginFactory->release();

        if (library != nullptr)
        {
            if (auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
                moduleExit();

            dlclose (library);
        }
    }

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

private:
    void* library = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};
