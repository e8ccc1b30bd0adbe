/*
 * Deleters that let std::unique_ptr own GObject references and g_malloc'd memory, unreffing or
 * freeing them when the owner goes.
 */
#pragma once
// Owners for GLib-allocated objects and strings.

#include <glib-object.h>

#include <memory>

namespace slantfors {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace slantfors
