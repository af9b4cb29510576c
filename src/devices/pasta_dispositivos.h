#pragma once

#include <QString>

// The devices' work folder, "VANDRELO" under the system's temporary folder,
// created with its missing parents on every call. Ends with a separator.
QString PastaTemporaria();
