# What the tests and the benchmarks need beyond a compiler and CMake:
# GoogleTest and GMP for the tests, GMP and Google Benchmark for the
# benchmarks. The library, the programs and the examples need none of them.
#
# Where one is missing, the parts that need it are turned off for this
# configure run, and one message names what is missing and the Debian
# packages that bring it. With BIGINTS_REQUIRE_TESTS the same message fails
# the configure step instead; CI sets it. Only normal variables shadow the
# cache options, so installing the packages and configuring again brings the
# tests and benchmarks back.

set(bigints_missing "")           # what is missing, for the message
set(bigints_missing_packages "")  # the Debian packages that bring it
set(bigints_turned_off "")        # the parts that need it

# bigints_need(<part> <found> <name> <package>): records that <part> needs
# <name>, from the Debian package <package>, which is missing unless <found>.
macro(bigints_need part found name package)
  if(NOT ${found})
    if(NOT "${name}" IN_LIST bigints_missing)
      list(APPEND bigints_missing "${name}")
      list(APPEND bigints_missing_packages "${package}")
    endif()
    if(NOT "${part}" IN_LIST bigints_turned_off)
      list(APPEND bigints_turned_off "${part}")
    endif()
  endif()
endmacro()

if(BIGINTS_BUILD_TESTS OR BIGINTS_BUILD_BENCH)
  find_path(GMP_INCLUDE_DIR gmp.h)
  find_library(GMP_LIBRARY gmp)
  if(GMP_INCLUDE_DIR AND GMP_LIBRARY)
    set(bigints_have_gmp TRUE)
  else()
    set(bigints_have_gmp FALSE)
  endif()
endif()
if(BIGINTS_BUILD_TESTS)
  find_package(GTest QUIET)
  bigints_need("the tests" GTest_FOUND "GoogleTest" libgtest-dev)
  bigints_need("the tests" bigints_have_gmp "GMP" libgmp-dev)
endif()
if(BIGINTS_BUILD_BENCH)
  find_package(benchmark QUIET)
  bigints_need("the benchmarks" bigints_have_gmp "GMP" libgmp-dev)
  bigints_need("the benchmarks" benchmark_FOUND "Google Benchmark" libbenchmark-dev)
endif()

if(bigints_missing)
  list(JOIN bigints_turned_off " and " parts)
  list(POP_BACK bigints_missing last)
  list(JOIN bigints_missing ", " names)
  if(names)
    set(names "${names} and ${last} were")
  else()
    set(names "${last} was")
  endif()
  list(JOIN bigints_missing_packages " " packages)
  if(BIGINTS_REQUIRE_TESTS)
    message(FATAL_ERROR "bigints: ${parts} are required (BIGINTS_REQUIRE_TESTS), but "
                        "${names} not found. Install: apt-get install ${packages}")
  endif()
  message(NOTICE "bigints: ${parts} are turned off, because ${names} not found; "
                 "everything else builds as usual. To build ${parts} too: "
                 "apt-get install ${packages} (Debian), then configure again.")
  if("the tests" IN_LIST bigints_turned_off)
    set(BIGINTS_BUILD_TESTS OFF)
  endif()
  if("the benchmarks" IN_LIST bigints_turned_off)
    set(BIGINTS_BUILD_BENCH OFF)
  endif()
endif()
