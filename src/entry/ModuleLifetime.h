// SPDX-License-Identifier: MIT
#pragma once

// What the library sets up when it is loaded and releases when it is unloaded.
//
// The data module DataModule1 is owned by the application object, and the application
// object needs a QApplication. A host that made its QApplication before loading the
// library gets both at load; otherwise the first call makes a QApplication, keeps it for
// the library's lifetime, and creates them then. No table is opened and no message loop
// is entered either way.

// At load.
void LoadModule();
// At the start of every call: the QApplication, the application object and DataModule1.
void PrepareModuleForCall();
// At unload, or when the host's application is about to quit: releases what the library
// still holds. Once the host's QApplication is gone nothing of Qt is touched any more.
void UnloadModule();
