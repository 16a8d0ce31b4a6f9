#pragma once
// Exports of the installer plug-in Sm2ApiW.
//   IsRunning      pops an executable name, pushes "true" or "false"
//   KillProcess    pops an executable name, ends every such process, pushes "true" or "false"
//   SendClickStat  pops a counter name, posts it with the count 1, pushes nothing
//   osversion      writes the system's major version to $0 and minor to $1

#include "installer-plugin/PluginApi.h"

#define SM2API_EXPORT extern "C" __attribute__((visibility("default")))

SM2API_EXPORT void IsRunning(void* parent, int stringSize, PluginChar* variables, PluginStackEntry** stackTop,
                             void* extra);
SM2API_EXPORT void KillProcess(void* parent, int stringSize, PluginChar* variables, PluginStackEntry** stackTop,
                               void* extra);
SM2API_EXPORT void SendClickStat(void* parent, int stringSize, PluginChar* variables,
                                 PluginStackEntry** stackTop, void* extra);
SM2API_EXPORT void osversion(void* parent, int stringSize, PluginChar* variables, PluginStackEntry** stackTop,
                             void* extra);
