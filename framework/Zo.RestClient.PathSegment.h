#pragma once

#include <QString>

// A key of a record (slug, code, class name) that goes into a request path as one segment. The request
// layer percent-encodes it; a blank key, "/" or "\" inside it, "." or ".." would address another resource:
// they are refused (Exception "Invalid <what>: ...") before anything is sent. Returns the key as given.
QString CheckedPathSegment(const QString& AValue, const char* AWhat);
