// Qt and the font libraries under it keep caches for the life of the process
// that the leak checker would report at exit; they are not the editor's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libfreetype\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Core\n"
         "leak:libQt6Widgets\n"
         "leak:libglib\n"
         "leak:libdbus\n";
}
