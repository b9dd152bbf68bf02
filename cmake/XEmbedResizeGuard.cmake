# JUCE 7.0.5's XEmbedComponent, which a host uses on Linux to hold a
# plug-in's X window inside its editor view (the VST3 host's editor view is
# one), answers a resize of the embedded window by posting
# MessageManager::callAsync ([this] { ... }): the call runs on a later turn of
# the message loop, whether or not the component still exists. A host that
# deletes its editor view while such a call is queued (a large window being
# resized as it closes, on a busy machine) has the call run on the deleted
# component and crashes: the offline host's "editor" command did.
#
# lumeno_guard_xembed_resize() mends that with the least change: at configure
# time it copies the module's source juce_gui_extra.cpp and the XEmbed code it
# includes, native/juce_linux_XEmbedComponent.cpp, from the JUCE installation
# into the build tree, makes the queued call hold a weak reference to the
# component's implementation and do nothing once it is gone, and compiles the
# copy into lumeno_juce in place of the installation's juce_gui_extra.cpp.
# Resizes while the component exists are handled exactly as before. The JUCE
# installation is never changed, and no copy of it is kept in the repository;
# if the sources differ from the text expected here, configuring fails.
#
# The plug-in's own side of an embedded window, JUCE's VST3 client, puts its
# editor on the host's window directly and uses no XEmbedComponent.

include(${CMAKE_CURRENT_LIST_DIR}/JuceSourceCopy.cmake)

function(lumeno_guard_xembed_resize)
    set(module_target juce_gui_extra)

    if(NOT TARGET ${module_target})
        message(FATAL_ERROR "XEmbed guard: JUCE's module target ${module_target} does not exist")
    endif()

    get_target_property(module_path juce::${module_target} INTERFACE_JUCE_MODULE_PATH)
    set(module_dir "${module_path}/${module_target}")
    set(module_source "${module_dir}/${module_target}.cpp")
    set(xembed "${module_dir}/native/juce_linux_XEmbedComponent.cpp")

    lumeno_read_juce_source(xembed_text "${xembed}")

    lumeno_replace_exactly_once(xembed_text [==[
                case ConfigureNotify:
                    if (allowResize)
                        configureNotify();
                    else
                        MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});
]==] [==[
                case ConfigureNotify:
                    if (allowResize)
                        configureNotify();
                    else
                        // Lumeno: the call runs on a later turn of the message loop,
                        // when the component may have been deleted; it runs only
                        // while this Pimpl still exists.
                        MessageManager::callAsync ([weakThis = WeakReference<Pimpl> (this)]
                        {
                            if (auto* pimpl = weakThis.get())
                                pimpl->componentMovedOrResized (pimpl->owner, true, true);
                        });
]==] "the queued resize in ${xembed}")

    lumeno_replace_exactly_once(xembed_text [==[
        return SharedKeyWindow::getCurrentFocusWindow (p);
    }
};
]==] [==[
        return SharedKeyWindow::getCurrentFocusWindow (p);
    }

    // Lumeno: cleared as the Pimpl is deleted, for the queued resize above.
    JUCE_DECLARE_WEAK_REFERENCEABLE (Pimpl)
};
]==] "the end of XEmbedComponent::Pimpl in ${xembed}")

    lumeno_read_juce_source(module_text "${module_source}")

    lumeno_replace_exactly_once(module_text [==[
 #include "native/juce_linux_XEmbedComponent.cpp"
]==] [==[
 // Lumeno: the checked copy of the XEmbed code, next to this file.
 #include "juce_linux_XEmbedComponent.cpp"
]==] "the include of the XEmbed code in ${module_source}")

    set(out_dir "${CMAKE_BINARY_DIR}/juce_gui_extra")
    set(generator cmake/XEmbedResizeGuard.cmake)
    lumeno_write_juce_copy("${out_dir}/juce_linux_XEmbedComponent.cpp" "${xembed}" ${generator} "${xembed_text}")
    lumeno_write_juce_copy("${out_dir}/${module_target}.cpp" "${module_source}" ${generator} "${module_text}")

    # The module source includes its other files by paths relative to its
    # own folder ("native/...", "misc/...").
    lumeno_compile_copy_instead(${module_target} "${module_source}" "${out_dir}/${module_target}.cpp" "${module_dir}")
endfunction()
