// The model's tests are added by the files listed beside this one; gtest_main supplies main().
#include <gtest/gtest.h>
