// A stand-in for billiards.exe while the Windows build has no window of its own:
// it opens no window and ends at once, with nothing printed. It carries the
// program's resources (version, manifest, the icon once it can be drawn here) so
// that the installer and its test run end to end. It is built only when there is
// no billiards target, and the packages made from it are named as placeholders.

int main() {
    return 0;
}
