// The native image an element's new source loads into. A native image keeps the first picture it
// was given and reports every load it was asked for, so a source written while another is still
// loading (or after one loaded) gets a fresh native image: as in a browser, the earlier load is
// abandoned and only the last source's picture and event reach the element.

// Makes sure the owner's native image has started no load; attach(owner, native) gives the owner a
// fresh one when it has. The events of the one let go must check that it is still the owner's.
function abandonLoad(owner, NativeImage, attach) {
    if (owner.nativeImage.$used) attach(owner, new NativeImage());
}

// The owner's native image, ready for the load of a new source.
function forNewSource(owner, NativeImage, attach) {
    abandonLoad(owner, NativeImage, attach);
    owner.nativeImage.$used = true;
    return owner.nativeImage;
}

exports.abandonLoad = abandonLoad;
exports.forNewSource = forNewSource;
