// The source that the shared precompiled GoogleTest header is built with.
#include <gtest/gtest.h>
