// The precompiled test header needs one source to be built with.
