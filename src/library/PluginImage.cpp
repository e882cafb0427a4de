// The plug-in's image holds the library linked whole; Plugin.cpp's load routine is linked last (see
// CMakeLists.txt) so that it runs after every static initializer of the library.
