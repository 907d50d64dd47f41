#pragma once

#include <QByteArray>

// The first demo company's logo: a small BMP image, as the suite stores it.
QByteArray demoLogoBmp();
