# Panel pictures: the native tree draws them with cairo, text in DejaVu Sans
# through FreeType (scripts/install-deps.sh installs libcairo2-dev and
# fonts-dejavu-core); the trees for another word size or system build the
# host without them, and the host says so when asked for one.
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(panel_pictures_default ON)
else()
    set(panel_pictures_default OFF)
endif()
option(KESTRANO_PANEL_PICTURES "Draw panel pictures with cairo" ${panel_pictures_default})

if(KESTRANO_PANEL_PICTURES)
    find_package(PkgConfig)
    if(PkgConfig_FOUND)
        pkg_check_modules(KESTRANO_CAIRO IMPORTED_TARGET GLOBAL cairo cairo-ft freetype2)
    endif()
    find_file(KESTRANO_PICTURE_FONT DejaVuSans.ttf
        PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
        NO_CMAKE_FIND_ROOT_PATH)
    if(NOT KESTRANO_CAIRO_FOUND OR NOT KESTRANO_PICTURE_FONT)
        message(FATAL_ERROR "Panel pictures need cairo and DejaVu Sans: install libcairo2-dev and fonts-dejavu-core "
            "(scripts/install-deps.sh native), or configure with -DKESTRANO_PANEL_PICTURES=OFF.")
    endif()
    target_sources(kestrano_headless PRIVATE ${PROJECT_SOURCE_DIR}/headless/panel_picture_cairo.cpp)
    target_link_libraries(kestrano_headless PRIVATE PkgConfig::KESTRANO_CAIRO)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/headless/panel_picture_cairo.cpp PROPERTIES
        COMPILE_DEFINITIONS "KESTRANO_PICTURE_FONT=\"${KESTRANO_PICTURE_FONT}\"")
else()
    target_sources(kestrano_headless PRIVATE ${PROJECT_SOURCE_DIR}/headless/panel_picture_unavailable.cpp)
endif()
