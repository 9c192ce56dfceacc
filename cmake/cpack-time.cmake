# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every time in a package is the
# release's.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH})
