/* Interface of a Krumenwart plug-in module.
 *
 * A plug-in is a shared library ("*.so") in the folder "Extern" beside the program file. At start the
 * program loads every such library in name order and calls the functions below that the library exports
 * (each is optional). Texts are zero-terminated UTF-8; the program copies them at once, so they need only
 * stay valid until the call returns. The libraries stay loaded until the main window is gone.
 *
 *   ModulInfo            version (major * 10000 + minor * 100 + release) and name, for the log
 *   InitKQExtern         the application object, the screen object and the main window (opaque), and the
 *                        handler variable whose value is the start value for the first GetMenuItem
 *   SetPathDir           the data folder and the log folder
 *   InitExternalFunction a callback of the program (takes one number, does nothing)
 *   GetMenuItem          one menu entry per call until it answers 0: the path "Name/Caption,Name/Caption"
 *                        from the top level down, a group index and the handler; a null handler gives a
 *                        menu item that does nothing
 *
 * A chosen menu entry calls its handler with the main window.
 */
#ifndef KRUMENWART_PLUGIN_H
#define KRUMENWART_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KwHandler)(void* mainWindow);

typedef void (*KwModulInfoFn)(int32_t* version, const char** name);
typedef void (*KwInitKQExternFn)(void* app, void* screen, void* mainWindow, KwHandler* handler);
typedef void (*KwSetPathDirFn)(const char* dataDir, const char* logDir);
typedef void (*KwInitExternalFunctionFn)(void (*callback)(int32_t));
typedef unsigned char (*KwGetMenuItemFn)(const char** path, int32_t* group, KwHandler* handler);

/* The exports as a plug-in declares them. */
void ModulInfo(int32_t* version, const char** name);
void InitKQExtern(void* app, void* screen, void* mainWindow, KwHandler* handler);
void SetPathDir(const char* dataDir, const char* logDir);
void InitExternalFunction(void (*callback)(int32_t));
unsigned char GetMenuItem(const char** path, int32_t* group, KwHandler* handler);

#ifdef __cplusplus
}
#endif

#endif
