# Warnings for the program's own code (not for the framework's sources).
add_library(tarvolin_warnings INTERFACE)
target_compile_options(tarvolin_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
    -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2
    -Wno-missing-field-initializers)  # designated initialisers leave members at their defaults on purpose
