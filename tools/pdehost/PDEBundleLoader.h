// Loading a PDE bundle as the print dialog does, through the plug-in registry: the bundle is
// registered with its factories (CFPlugInCreate), the first factory it lists for the PDE plug-in
// type is found, and an instance is made (CFPlugInInstanceCreate, which loads the shared object
// with dlopen and RTLD_LOCAL, so that bundles carrying the same libraries keep their own
// symbols). Shared objects stay loaded for the life of the process, as the dialog's do.
#pragma once

#include <string>

#include "plugins/common/PDEPluginInterface.h"

namespace pdehost {

struct PDEBundleFactory {
    std::string path;              // the bundle directory
    CFPlugInRef plugIn = nullptr;  // registered, borrowed
    std::string identifier;        // CFBundleIdentifier
    std::string factoryName;       // the exported function
    CFUUIDRef factoryID = nullptr; // owned (ReleaseFactory)
    CFUUIDRef typeID = nullptr;    // the PDE plug-in type; owned
};

// Registers the bundle at `path` and finds its PDE factory. False with a message when the
// bundle or its Info.plist entries are missing.
bool LoadPDEBundle(const std::string& path, PDEBundleFactory& out, std::string& error);
void ReleaseFactory(PDEBundleFactory& factory);

// A new factory instance for the PDE type (loading the executable on first use); null with a
// message when the executable cannot be loaded or the factory makes nothing.
IUnknownVTbl** CreateFactoryInstance(const PDEBundleFactory& factory, std::string& error);

// A factory instance, asked for the PDE interface and released again (its registration ends).
// False with a message on any failure.
bool CreatePDEInterface(const PDEBundleFactory& factory, PlugInIntf*& out, std::string& error);

// The PDE interface identifier as UUID bytes.
CFUUIDBytes PDEInterfaceIDBytes();

} // namespace pdehost
