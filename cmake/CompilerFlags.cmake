# One place for the flags every target of ours is built with.
add_library(traxel_flags INTERFACE)
target_compile_features(traxel_flags INTERFACE cxx_std_20)
target_compile_options(traxel_flags INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Wold-style-cast -Wconversion
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  # clang's -Wconversion also warns of every signed/unsigned mix, which g++ leaves out for
  # C++: both compilers then warn of the same narrowing conversions.
  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
target_compile_definitions(traxel_flags INTERFACE
  QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER
  TRAXEL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TRAXEL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TRAXEL_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  TRAXEL_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})
if(TRAXEL_WERROR)
  target_compile_options(traxel_flags INTERFACE -Werror)
endif()
# glibc warns about fortify without optimisation, so harden optimised builds only.
if(CMAKE_BUILD_TYPE MATCHES "Rel" AND NOT TRAXEL_SANITIZE AND NOT TRAXEL_FUZZ)
  target_compile_definitions(traxel_flags INTERFACE _FORTIFY_SOURCE=3 _GLIBCXX_ASSERTIONS)
endif()
# Every symbol bound at start, the relocations made read-only then (as Debian builds), in
# every build: a package made from any of them passes the same checks.
target_link_options(traxel_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
if(TRAXEL_SANITIZE)
  target_compile_options(traxel_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(traxel_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TRAXEL_FUZZ)
  target_compile_options(traxel_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(traxel_flags INTERFACE -fsanitize=address,undefined)
endif()
