#pragma once

#include <QString>

// A key of a record that goes into a request path as one segment. A blank key, "/" or "\" inside it, "."
// or ".." would address another resource: they are refused (Exception "Invalid <what>: ...") before
// anything is sent. Returns the key as given.
QString CheckedPathSegment(const QString& AValue, const char* AWhat);
