// A plug-in module for the tests, built in two variants from this file:
//   KW_PLUGIN_FULL  every export; entries "Optionen1/...,TestA1/..." (handler from InitKQExtern),
//                   "Extra1/Extra,Ohne1/Ohne Handler" (null handler)
//   KW_PLUGIN_EMPTY only GetMenuItem, which answers no at once
//   otherwise       only ModulInfo and GetMenuItem; entries below the shared "Optionen1" and "Extra1"
// Every call is appended as a line to the file named by the environment variable KW_PLUGIN_TRACE.

#include "core/plugins/krumenwart_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#if defined(KW_PLUGIN_FULL)
const char* const kTag = "A";
#elif defined(KW_PLUGIN_EMPTY)
const char* const kTag = "C";
#else
const char* const kTag = "B";
#endif

void trace(const char* what, const char* detail = "")
{
    const char* file = std::getenv("KW_PLUGIN_TRACE");
    if (!file || !*file)
        return;
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s %s %s\n", kTag, what, detail);
        std::fclose(f);
    }
}

[[maybe_unused]] int g_item = 0;

#ifdef KW_PLUGIN_FULL
void* g_main = nullptr;
char g_text[64];
void handlerA(void* mainWindow)
{
    std::snprintf(g_text, sizeof g_text, "%s", mainWindow == g_main ? "eigenes Fenster" : "anderes Fenster");
    trace("handler", g_text);
}
#elif !defined(KW_PLUGIN_EMPTY)
void handlerB(void*) { trace("handler", "B"); }
#endif

struct UnloadTrace {
    ~UnloadTrace() { trace("entladen"); }
} g_unload;

} // namespace

extern "C" {

#ifndef KW_PLUGIN_EMPTY
__attribute__((visibility("default"))) void ModulInfo(int32_t* version, const char** name)
{
    trace("ModulInfo");
#ifdef KW_PLUGIN_FULL
    *version = 10203;
    *name = "Testmodul \xc3\x84";
#else
    *version = 20001;
    *name = "Zweitmodul";
#endif
}

#endif

__attribute__((visibility("default"))) unsigned char GetMenuItem(const char** path, int32_t* group, KwHandler* handler)
{
    trace("GetMenuItem");
#if defined(KW_PLUGIN_EMPTY)
    (void)path;
    (void)group;
    (void)handler;
    return 0;
#elif defined(KW_PLUGIN_FULL)
    switch (g_item++) {
    case 0:
        *path = "Optionen1/&Optionen,TestA1/Testeintrag A";
        *group = 9;
        return 1; // the handler from InitKQExtern stays
    case 1:
        *path = "Extra1/Extra,Ohne1/Ohne Handler";
        *group = 3;
        *handler = nullptr;
        return 1;
    default:
        return 0;
    }
#else
    switch (g_item++) {
    case 0:
        *path = "Optionen1/&Optionen,TestB1/Testeintrag B";
        *group = 9;
        *handler = &handlerB;
        return 1;
    case 1:
        *path = "Extra1/Extra,TestB2/Zweiter B";
        *group = 3;
        *handler = &handlerB;
        return 1;
    default:
        return 0;
    }
#endif
}

#ifdef KW_PLUGIN_FULL
__attribute__((visibility("default"))) void InitKQExtern(void* app, void* screen, void* mainWindow, KwHandler* handler)
{
    trace("InitKQExtern", app && mainWindow ? "mit Objekten" : "ohne Objekte");
    (void)screen;
    g_main = mainWindow;
    *handler = &handlerA;
}

__attribute__((visibility("default"))) void SetPathDir(const char* dataDir, const char* logDir)
{
    char both[1024];
    std::snprintf(both, sizeof both, "%s|%s", dataDir ? dataDir : "", logDir ? logDir : "");
    trace("SetPathDir", both);
}

__attribute__((visibility("default"))) void InitExternalFunction(void (*callback)(int32_t))
{
    trace("InitExternalFunction", callback ? "Rueckruf" : "kein Rueckruf");
    if (callback)
        callback(42);
}
#endif
}
