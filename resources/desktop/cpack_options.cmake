# Read by cpack as it packs: the package's time is the changelog's, unless the
# caller set one (packaging.cmake).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KELVORAN_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KELVORAN_SOURCE_DATE_EPOCH})
endif()
