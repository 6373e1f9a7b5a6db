// The program's version record, in a section of its own that tools read on
// Linux: `readelf -p .tunecfg.version Tunecfg.exe`. The texts are UTF-8 so
// that the tools show them as they are; the record names code page 936, the
// code page of every text the program shows and stores.
namespace {

[[gnu::used, gnu::section(".tunecfg.version")]] const char8_t kVersionRecord[] =
    u8"FileVersion=1.0.0.0\0"
    u8"ProductVersion=1.0.0.0\0"
    u8"ProductName=VOD遥控器和客户端设置程序\0"
    u8"Language=0804 Chinese (PRC)\0"
    u8"CodePage=936\0";

}  // namespace
