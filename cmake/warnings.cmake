# Compiler warnings for the project's own code; every warning stops the build. Qt's headers come
# in as system headers, so their warnings do not count.
add_compile_options(-Wall -Wextra -Wshadow -Wno-missing-field-initializers -Werror)
# Not a warning, kept from the same former line: no fused multiply-add, so sums and prices are
# computed the same way in every build type and on every machine.
add_compile_options(-ffp-contract=off)
