#pragma once
// Opens files and web addresses through QDesktopServices: no shell command is ever built.
#include "platform/Desktop.h"

class QUrl;

class CQtDesktop : public IDesktop {
public:
    BOOL OpenPath(const std::string& pathOrUrl) override;

    // The address OpenPath hands to the desktop: http, https, mailto and file addresses as
    // they are, anything else as a local file (relative paths against the current folder).
    static QUrl ToUrl(const std::string& pathOrUrl);
};
