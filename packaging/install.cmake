# What a release archive holds, laid out flat as the artist unpacks it: the
# module, the project's licence and the notices of what the module carries; on
# Linux also kestrano-host, which farm and pipeline machines run (the host has
# no Linux version, so the module there serves the headless host). The
# archives are made by scripts/package.sh from a `cmake --install` of a tree.
install(TARGETS kestrano_module LIBRARY DESTINATION . COMPONENT release)
if(NOT WIN32)
    install(TARGETS kestrano-host RUNTIME DESTINATION . COMPONENT release)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT release)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/licences/zlib.txt DESTINATION licences COMPONENT release)
if(WIN32)
    # The C++ runtime is linked into the module there.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/licences/gcc-runtime.txt
        ${PROJECT_SOURCE_DIR}/packaging/licences/mingw-w64-runtime.txt DESTINATION licences COMPONENT release)
endif()
