package org.lumivale.jnitest;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.Arrays;

/**
 * Runs a main class from a folder that is not on the class path, in a class loader of its own, as
 * an Android app's classes are: the system class loader, which is all a natively attached thread
 * sees, does not know them.
 *
 * Arguments: the class folder, the main class, then the main class's own arguments.
 */
public final class IsolatedLauncher {
    private IsolatedLauncher() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: IsolatedLauncher <class folder> <main class> [arguments...]");
            System.exit(2);
        }
        URL[] urls = {new File(args[0]).toURI().toURL()};
        ClassLoader app = new URLClassLoader("app", urls, ClassLoader.getPlatformClassLoader());
        Method main = Class.forName(args[1], true, app).getMethod("main", String[].class);
        main.invoke(null, (Object) Arrays.copyOfRange(args, 2, args.length));
    }
}
