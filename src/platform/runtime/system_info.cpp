#include "platform/runtime/system_info.h"

namespace platform {

namespace {

constexpr int kUtf8CodePage = 65001;
int g_testCodePage = 0;

}  // namespace

int SystemAnsiCodePage()
{
    return g_testCodePage != 0 ? g_testCodePage : kUtf8CodePage;
}

void SetSystemAnsiCodePageForTest(int codePage)
{
    g_testCodePage = codePage;
}

}  // namespace platform
